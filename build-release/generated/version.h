/*
 * Supplies the version as a string literal macro, which adjacent literals can join at compile
 * time.
 */
#pragma once
#define RADARCAST_VERSION "0.1.0"
