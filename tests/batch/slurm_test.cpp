// The one-node Slurm test follows in the next commit.
