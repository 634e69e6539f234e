#pragma once
// Every named cue the cars play on the application's in-race effect sheet ("se.qko"), with
// whether it loops. The names are the sheet's, spelling included; tools/cuegen writes the sheet
// from this list.
struct CarSoundCue
{
    const char* name;
    bool loops;
};

inline constexpr CarSoundCue kCAR_SOUND_CUES[] = {
    // the application's own
    {"rain", true},
    {"race_start_aura", false},
    // collisions
    {"collision_car_strong_c", false},
    {"collision_wall_light_c", false},
    {"collision_wall_strong_c", false},
    {"collision_guard_light_c", false},
    {"collision_guard_strong_c", false},
    {"collision_wall_light_l", false},
    {"collision_wall_strong_l", false},
    {"collision_guard_light_l", false},
    {"collision_guard_strong_l", false},
    {"collision_wall_light_r", false},
    {"collision_wall_strong_r", false},
    {"collision_guard_light_r", false},
    {"collision_guard_strong_r", false},
    // surfaces
    {"car_landing_light", false},
    {"car_landing_heavy", false},
    {"mizootoshi_l", false},
    {"mizootoshi_r", false},
    {"roadside_drain_cap_stomp_l", false},
    {"roadside_drain_cap_stomp_r", false},
    {"roadside_drain_stomp_l", false},
    {"roadside_drain_stomp_r", false},
    {"puddle_stomp_norm_l", false},
    {"puddle_stomp_norm_r", false},
    {"puddle_stomp_l", false},
    {"puddle_stomp_r", false},
    {"gensokutai", false},
    {"branch_leaf_colision", false},
    // area and wall loops
    {"col_reaf_area_lp", true},
    {"col_suppression_area_lp", true},
    {"col_glass_area_lp", true},
    {"col_road_gutter_lp", true},
    {"col_hard_wall_lp", true},
    // driving events
    {"retractable_light", false},
    {"afterfire", false},
    {"missfiresys_player", false},
    {"missfiresys_rival", false},
    {"shift_type_a", false},
    {"shift_type_b", false},
    {"blowoff_kr16tb_kr15tb", false},
    {"blowoff_gzr", false},
    {"blowoff_dalia_dlpd", false},
    {"blowoff_rw", false},
    {"blowoff_rv", false},
    {"blowoff_paxon", false},
    {"blowoff_lynx3", false},
    {"blowoff_lynx4", false},
    {"blowoff_kobo", false},
    // wind, tyres, rev alerts
    {"windpressure", true},
    {"tires_inside", true},
    {"tires_outside", true},
    {"fc_rpm_red_aleat", true},
    {"rv_rpm_red_aleat", true},
    {"pax_rpm_red_aleat", true},
};
