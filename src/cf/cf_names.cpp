/*
 * Turns the names of a product's global attributes into names the copy can use. cf_attribute_name
 * tries three sources in turn: an exact match in the fixed table, the name itself if is_cf_name
 * accepts it, and otherwise a name built character by character. The table is searched first
 * because some of its entries differ from what the rule would build, and settings_names shows the
 * same table to callers. Different originals can end in one name; nothing here detects that, and
 * put_carried_attributes settles it with a numeric suffix.
 */
#include "cf/cf_names.h"

#include <cctype>

namespace radar {

namespace {

// The names follow the rule of cf_attribute_name, with four words mended:
// ALITITUDE, AIRCRAFTALTITUDE and CORRECTIONAPPLIED are spelt out, and the
// "+" of "WAVE NO. 1+" is kept as "plus".
constexpr SettingsName kSettingsNames[] = {
    {"FLIGHT YEAR", "flight_year"},
    {"FLIGHT MONTH", "flight_month"},
    {"FLIGHT DAY", "flight_day"},
    {"STORM NAME", "storm_name"},
    {"ANALYSIS START HOUR", "analysis_start_hour"},
    {"ANALYSIS START MINUTE", "analysis_start_minute"},
    {"ANALYSIS START SECOND", "analysis_start_second"},
    {"ANALYSIS END HOUR", "analysis_end_hour"},
    {"ANALYSIS END MINUTE", "analysis_end_minute"},
    {"ANALYSIS END SECOND", "analysis_end_second"},
    {"NORTHWARD STORM MOTION (METERS PER SECOND)", "northward_storm_motion_meters_per_second"},
    {"EASTWARD STORM MOTION (METERS PER SECOND)", "eastward_storm_motion_meters_per_second"},
    {"ANALYSIS CENTER HOUR", "analysis_center_hour"},
    {"ANALYSIS CENTER MINUTE", "analysis_center_minute"},
    {"ANALYSIS CENTER SECOND", "analysis_center_second"},
    {"NUMBER OF ORIGINAL DATA BINS OUT FROM RADAR IGNORED AS JUNK",
     "number_of_original_data_bins_out_from_radar_ignored_as_junk"},
    {"NUMBER OF ORIGINAL DATA BINS AVERAGED FOR BARGEN-BROWN DE-ALIAS",
     "number_of_original_data_bins_averaged_for_bargen_brown_de_alias"},
    {"AFT AZIMUTH CORRECTION (DEGREES)", "aft_azimuth_correction_degrees"},
    {"AFT TILT CORRECTION (DEGREES)", "aft_tilt_correction_degrees"},
    {"AFT RANGE DELAY CORRECTION (KM)", "aft_range_delay_correction_km"},
    {"AFT PITCH CORRECTION (DEGREES)", "aft_pitch_correction_degrees"},
    {"AFT DRIFT CORRECTION (DEGREES)", "aft_drift_correction_degrees"},
    {"FORE AZIMUTH CORRECTION (DEGREES)", "fore_azimuth_correction_degrees"},
    {"FORE TILT CORRECTION (DEGREES)", "fore_tilt_correction_degrees"},
    {"FORE RANGE DELAY CORRECTION (KM)", "fore_range_delay_correction_km"},
    {"FORE PITCH CORRECTION (DEGREES)", "fore_pitch_correction_degrees"},
    {"FORE DRIFT CORRECTION (DEGREES)", "fore_drift_correction_degrees"},
    {"INPUT TO OUTPUT DBZSLOPE", "input_to_output_dbzslope"},
    {"SIGNAL QUALITY INDEX DIFFERENT FOR RVP-5 VERSUS LATER", "signal_quality_index_different_for_rvp_5_versus_later"},
    {"HEIGHT OF CENTER OF MELTING BAND (KM)", "height_of_center_of_melting_band_km"},
    {"THICKNESS OF MELTING BAND (KM)", "thickness_of_melting_band_km"},
    {"REFLECTIVITY BELOW WHICH ALL SNOW (ABOVE MELTING LEVEL) (dBZ)",
     "reflectivity_below_which_all_snow_above_melting_level_dbz"},
    {"REFLECTIVITY ABOVE WHICH ALL RAIN (ABOVE MELTING LEVEL) (dBZ)",
     "reflectivity_above_which_all_rain_above_melting_level_dbz"},
    {"AVERAGE HEADING FROM STORM CENTER FOR INBOUND LEG (DEG)",
     "average_heading_from_storm_center_for_inbound_leg_deg"},
    {"AVERAGE HEADING FROM STORM CENTER FOR OUTBOUND LEG (DEG)",
     "average_heading_from_storm_center_for_outbound_leg_deg"},
    {"ANTENNA TYPE", "antenna_type"},
    {"WAVE NO. 1+ MEAN-FLOW FIRST PASS DONE? YES OR NO", "wave_no_1_plus_mean_flow_first_pass_done_yes_or_no"},
    {"RADIAL (KM) GAP ON FIRST PASS THROUGH DATA ALLOWED FOR BARGEN-BROWN",
     "radial_km_gap_on_first_pass_through_data_allowed_for_bargen_brown"},
    {"RADIAL RADIUS OF INFLUENCE (KM) ON WAVE NO. 0-MEAN PASS",
     "radial_radius_of_influence_km_on_wave_no_0_mean_pass"},
    {"AZIMUTHAL RADIUS OF INFLUENCE (DEG) ON WAVE NO. 0-MEAN PASS",
     "azimuthal_radius_of_influence_deg_on_wave_no_0_mean_pass"},
    {"VERTICAL RADIUS OF INFLUENCE (KM) ON WAVE NO. 0-MEAN PASS",
     "vertical_radius_of_influence_km_on_wave_no_0_mean_pass"},
    {"RADIAL EFOLD DISTANCE (KM)  ON WAVE NO. 0-MEAN PASS", "radial_efold_distance_km_on_wave_no_0_mean_pass"},
    {"AZIMUTHAL EFOLD DISTANCE (DEG) ON WAVE NO. 0-MEAN PASS", "azimuthal_efold_distance_deg_on_wave_no_0_mean_pass"},
    {"VERTICAL EFOLD DISTANCE (KM) ON WAVE NO. 0-MEAN PASS", "vertical_efold_distance_km_on_wave_no_0_mean_pass"},
    {"NORMALIZED RADIAL 2-DELTAX HORIZONTAL FILTERING ON WAVE NO. 0-MEAN PASS",
     "normalized_radial_2_deltax_horizontal_filtering_on_wave_no_0_mean_pass"},
    {"NORMALIZED VERTICAL 2-DELTAX HORIZONTAL FILTERING ON WAVE NO. 0-MEAN PASS",
     "normalized_vertical_2_deltax_horizontal_filtering_on_wave_no_0_mean_pass"},
    {"NORMALIZED 2-DELTAX FILTERING ON FILLED SPACES IN WAVE NO. 0-MEAN PASS",
     "normalized_2_deltax_filtering_on_filled_spaces_in_wave_no_0_mean_pass"},
    {"MASK IS APPLIED OUT TO THIS MANY TIMES THE FLIGHT ALITITUDE OF AIRCRAFT",
     "mask_is_applied_out_to_this_many_times_the_flight_altitude_of_aircraft"},
    {"MAXIMUM RADIUS (KM) MASK IS APPLIED", "maximum_radius_km_mask_is_applied"},
    {"MINIMUM RADIUS TO RADAR TO USE DATA", "minimum_radius_to_radar_to_use_data"},
    {"AMOUNT (KM) TO SUBTRACT FROM AIRCRAFTALTITUDE WHEN DETERMINING SURFACE HEIGHT TO REMOVE",
     "amount_km_to_subtract_from_aircraft_altitude_when_determining_surface_height_to_remove"},
    {"RADIAL RADIUS OF INFLUENCE (KM) FOR SECOND PASS", "radial_radius_of_influence_km_for_second_pass"},
    {"AZIMUTHAL RADIUS OF INFLUENCE (DEG) FOR SECOND PASS", "azimuthal_radius_of_influence_deg_for_second_pass"},
    {"VERTICAL RADIUS OF INFLUENCE (KM) FOR SECOND PASS", "vertical_radius_of_influence_km_for_second_pass"},
    {"RADIAL E-FOLD DISTANCE (KM) FOR SECOND PASS", "radial_e_fold_distance_km_for_second_pass"},
    {"AZIMUTHAL E-FOLD DISTANCE (DEG) FOR SECOND PASS", "azimuthal_e_fold_distance_deg_for_second_pass"},
    {"VERTICAL E-FOLD DISTANCE (KM) FOR SECOND PASS", "vertical_e_fold_distance_km_for_second_pass"},
    {"RADAR SYSTEM", "radar_system"},
    {"MASK APPLIED", "mask_applied"},
    {"MAXIMUM AIRCRAFT ROLL (DEG) TO INCLUDE DATA", "maximum_aircraft_roll_deg_to_include_data"},
    {"NUMBER OF SWEEPS SKIPPED AFTER 1 USED", "number_of_sweeps_skipped_after_1_used"},
    {"NORMALIZED RADIAL 2-DELTAX HORIZONTAL FILTERING ON WAVE NO. 0-1 PASS",
     "normalized_radial_2_deltax_horizontal_filtering_on_wave_no_0_1_pass"},
    {"NORMALIZED VERTICAL 2-DELTAX HORIZONTAL FILTERING ON WAVE NO. 0-1 PASS",
     "normalized_vertical_2_deltax_horizontal_filtering_on_wave_no_0_1_pass"},
    {"NORMALIZED 2-DELTAX FILTERING ON FILLED SPACES IN WAVE NO. 0-1 PASS",
     "normalized_2_deltax_filtering_on_filled_spaces_in_wave_no_0_1_pass"},
    {"FILTERING IN CARTESIAN-ANALYSIS INTERPOLATION", "filtering_in_cartesian_analysis_interpolation"},
    {"ALONG-RADIAL ATTENUATION CORRECTIONAPPLIED?", "along_radial_attenuation_correction_applied"},
    {"MAXIMUM RMS VARIATION AROUND MEAN RADIAL VELOCITY ALLOWED TO USE VELOCITY DATA AT GRID POINT",
     "maximum_rms_variation_around_mean_radial_velocity_allowed_to_use_velocity_data_at_grid_point"},
    {"PERCENTAGE OF WEIGHTED DATA THAT MUST BE EXCEEDED TO USE DATA AT GRID POINT",
     "percentage_of_weighted_data_that_must_be_exceeded_to_use_data_at_grid_point"},
    {"MAXIMUM DIFFERENCE BETWEEN RADIAL VELOCITY AND PROJECTED FIRST GUESS ALLOWED (METERS PER SECOND)",
     "maximum_difference_between_radial_velocity_and_projected_first_guess_allowed_meters_per_second"},
    {"EAST-WEST GRID SPACING IN ANALYSIS (KM)", "east_west_grid_spacing_in_analysis_km"},
    {"NORTH-SOUTH GRID SPACING IN ANALYSIS (KM)", "north_south_grid_spacing_in_analysis_km"},
    {"VERTICAL GRID SPACING IN ANALYSIS (KM)", "vertical_grid_spacing_in_analysis_km"},
    {"EAST-WEST RADIUS OF INFLUENCE (KM) FOR CARTESIAN PASS", "east_west_radius_of_influence_km_for_cartesian_pass"},
    {"NORTH-SOUTH RADIUS OF INFLUENCE (KM) FOR CARTESIAN PASS",
     "north_south_radius_of_influence_km_for_cartesian_pass"},
    {"RADIAL RADIUS OF INFLUENCE (KM) FOR CARTESIAN PASS", "radial_radius_of_influence_km_for_cartesian_pass"},
    {"AZIMUTHAL RADIUS OF INFLUENCE (KM) FOR CARTESIAN  PASS", "azimuthal_radius_of_influence_km_for_cartesian_pass"},
    {"VERTICAL RADIUS OF INFLUENCE (KM) FOR CARTESIAN  PASS", "vertical_radius_of_influence_km_for_cartesian_pass"},
    {"EAST-WEST E-FOLD DISTANCE (KM) FOR CARTESIAN PASS", "east_west_e_fold_distance_km_for_cartesian_pass"},
    {"NORTH-SOUTH E-FOLD DISTANCE (KM) FOR CARTESIAN PASS", "north_south_e_fold_distance_km_for_cartesian_pass"},
    {"RADIAL E-FOLD DISTANCE (KM) FOR CARTESIAN PASS", "radial_e_fold_distance_km_for_cartesian_pass"},
    {"AZIMUTHAL E-FOLD DISTANCE (KM) FOR CARTESIAN PASS", "azimuthal_e_fold_distance_km_for_cartesian_pass"},
    {"VERTICAL E-FOLD DISTANCE (KM) FOR CARTESIAN PASS", "vertical_e_fold_distance_km_for_cartesian_pass"},
    {"AMOUNT TO ADD TO AFT DBZ", "amount_to_add_to_aft_dbz"},
    {"AMOUNT(DBZ) TO EXCEED MASK FOR AFT ANTENNA", "amount_dbz_to_exceed_mask_for_aft_antenna"},
    {"AMOUNT TO ADD TO FORE DBZ", "amount_to_add_to_fore_dbz"},
    {"AMOUNT(DBZ) TO EXCEED MASK FOR FORE ANTENNA", "amount_dbz_to_exceed_mask_for_fore_antenna"},
    {"FALL SPEED SUBTRACTED DURING INTERPOLATION", "fall_speed_subtracted_during_interpolation"},
    {"FALL SPEED SUBTRACTED DURING SYNTHESIS", "fall_speed_subtracted_during_synthesis"},
    {"MAXIMUM ALLOWED EAST-WEST DISPLACEMENT (KM) OF WEIGHT MEAN POSITION OF DATA FROM GRID POINT",
     "maximum_allowed_east_west_displacement_km_of_weight_mean_position_of_data_from_grid_point"},
    {"MAXIMUM ALLOWED NORTH-SOUTH DISPLACEMENT (KM) OF WEIGHT MEAN POSITION OF DATA FROM GRID POINT",
     "maximum_allowed_north_south_displacement_km_of_weight_mean_position_of_data_from_grid_point"},
    {"MAXIMUM ALLOWED VERTICAL DISPLACEMENT (KM) OF WEIGHT MEAN POSITION OF DATA FROM GRID POINT",
     "maximum_allowed_vertical_displacement_km_of_weight_mean_position_of_data_from_grid_point"},
    {"NORMALIZED 2-DELTA-X FILTERING WEIGHT", "normalized_2_delta_x_filtering_weight"},
    {"FACTOR TIMES EXPECTED WEIGHT FOR FOURTH-ORDER CONTINUITY EQUATION CONSTRAINT",
     "factor_times_expected_weight_for_fourth_order_continuity_equation_constraint"},
    {"FACTOR TIMES EXPECTED WEIGHT FOR SECOND-ORDER CONTINUITY EQUATION CONSTRAINT",
     "factor_times_expected_weight_for_second_order_continuity_equation_constraint"},
    {"FACTOR TIMES EXPECTED WEIGHT FOR BOTTOM BOUNDARY CONDITION CONSTRAINT",
     "factor_times_expected_weight_for_bottom_boundary_condition_constraint"},
    {"FACTOR TIMES EXPECTED WEIGHT FOR TOP BOUNDARY CONDITION CONSTRAINT",
     "factor_times_expected_weight_for_top_boundary_condition_constraint"},
    {"MINIMUM ALLOWED ANGULAR SEPARATION (DEGREES) BETWEEN THE AVERAGE POINTING DIRECTION OF FORE AND AFT RADIALS",
     "minimum_allowed_angular_separation_degrees_between_the_average_pointing_direction_of_fore_and_aft_radials"},
    {"FIRST GUESS BACKGROUND WEIGHT FOR EAST-WEST WIND COMPONENT",
     "first_guess_background_weight_for_east_west_wind_component"},
    {"FIRST GUESS BACKGROUND WEIGHT FOR NORTH-SOUTH WIND COMPONENT",
     "first_guess_background_weight_for_north_south_wind_component"},
    {"FIRST GUESS BACKGROUND WEIGHT FOR VERTICAL WIND COMPONENT",
     "first_guess_background_weight_for_vertical_wind_component"},
    {"DATE OF SYNTHESIS (YYYYMMDD)", "date_of_synthesis_yyyymmdd"},
    {"TIME OF SYNTHESIS (HHMMSS.XXX)", "time_of_synthesis_hhmmss_xxx"},
    {"ZONE DIFFERENCE FROM UTC (HHMM)", "zone_difference_from_utc_hhmm"},
    {"ANALYSIS LEVEL (1--REAL-TIME,2--RESEARCH QUALITY)", "analysis_level_1_real_time_2_research_quality"},
};

// The cast is needed because std::isalpha is undefined for negative values other than EOF, and a
// plain char holding a byte above 127 can be negative. In the default "C" locale only A to Z and a
// to z count, so the bytes of an accented letter in UTF-8 are treated as separators.
bool is_letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
// Needs the same cast for the same reason. The underscore is not included here: is_cf_name admits
// it separately, while the loop in cf_attribute_name treats it as a separator.
bool is_letter_or_digit(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

}  // namespace

// The span views the static table itself, so it stays valid for the whole run and costs no copy.
// The entries are not sorted by name, so a caller has to search them one by one.
std::span<const SettingsName> settings_names() { return kSettingsNames; }

// Upper case is allowed, which is why a header-style name passes unchanged. "u_air" and "STORM"
// pass; "u air" fails on the blank, "2nd" on the digit in front and "_x" on the underscore in
// front.
bool is_cf_name(std::string_view name) {
    // The test for an empty name must stand first, because front() on an empty view is undefined.
    if (name.empty() || !is_letter(name.front())) return false;
    // The loop starts again at the first character, which is already known to be a letter and so
    // passes a second time.
    for (char c : name) {
        if (!is_letter_or_digit(c) && c != '_') return false;
    }
    return true;
}

// One name for each of the three ways: "RADAR SYSTEM" is in the table and gives "radar_system",
// "MyNote" is valid already and is returned as it is, and "Peak wind (kt)" is built by the rule as
// "peak_wind_kt".
std::string cf_attribute_name(std::string_view original) {
    // Searching the table after the rule would lose the mended words. The rule alone would turn
    // "ALONG-RADIAL ATTENUATION CORRECTIONAPPLIED?" into
    // "along_radial_attenuation_correctionapplied", where the table has "correction_applied" at
    // the end.
    for (const auto& n : kSettingsNames) {
        // The whole text is compared, with its case and its inner blanks, so an entry written with
        // two blanks matches only a name that has both. "RADIAL EFOLD DISTANCE (KM) ON WAVE NO.
        // 0-MEAN PASS" with a single blank misses its entry but still gets the same name from the
        // rule, because a run of separators makes one underscore.
        if (original == n.original) return n.cf;
    }
    // A valid name leaves before the lower-casing, so its case survives: "MyNote" stays "MyNote",
    // whereas "My Note" becomes "my_note".
    if (is_cf_name(original)) return std::string(original);
    std::string name;
    // Remembers that separators have been passed since the last character kept. The underscore is
    // written only once another character follows, so a run of separators counts once and those at
    // the end leave nothing.
    bool gap = false;
    for (char c : original) {
        // An underscore in the original is a separator here too, so "A__B C" becomes "a_b_c".
        if (!is_letter_or_digit(c)) {
            gap = true;
            continue;
        }
        // The test on name drops separators at the front. In "(KM) GAP" the bracket sets gap while
        // name is still empty, so "k" goes in alone; later the ")" and the blank together give one
        // underscore, and the result is "km_gap".
        if (gap && !name.empty()) name += '_';
        gap = false;
        // std::tolower has the same limit on negative values as std::isalpha, and it returns an
        // int, hence the two casts. Digits pass through unchanged.
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (name.empty() || !is_letter(name.front())) name.insert(0, "x_");
    return name;
}

}  // namespace radar
