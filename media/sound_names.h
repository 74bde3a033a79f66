// The names of the sound effects by sound index; the file of a name is sfx\wave\<name>.wav.
// Indices 0, 6 and 9 share one file, as do 5 and 8.
#pragma once

// Maps a sound index to the base name of its wave file. The position in the array is the index, so
// a name inserted in the middle renumbers all that follow it. The count serves both as the array's
// size and as the bound of the loading loop.
inline constexpr int kSoundCount = 101;

// Index 12 is "sea_init", which gives sfx\wave\sea_init.wav. Keep the count equal to the number of
// names: more names do not compile, while fewer leave null pointers at the end.
inline constexpr const char* kSoundNames[kSoundCount] = {
    "if_click", "if_dragover", "if_blip", "if_event", "if_done_navy", "if_disband_army", "if_click",
    "if_done_army", "if_disband_army", "if_click", "if_tb_colonist", "if_explore", "sea_init",
    "if_tb_diplomat", "land_death", "sea_death", "if_done_structure", "bondgard_valj", "hamn_loop",
    "hamn_loop2", "kyrka_loop", "kyrka2", "marknad_valj", "marknad_valj2", "stad_valj", "historiskh",
    "forklkrig", "skoldar", "trummor", "mur_valj", "fort_valj", "tr_flyt", "tr_att", "march1", "march2",
    "belagring", "strid_mix", "strid_mix2", "strid_mix3", "strid_mix4", "spjm_valj", "spjm_valj2",
    "spjm_fly", "spjm_fly2", "spjm_att", "spjm_str", "spjm_str2", "spjm_do", "spjm_do2", "armb_valj",
    "armb_valj2", "armb_fly", "armb_att", "armb_att2", "armb_str", "armb_str2", "armb_do", "armb_do2",
    "ridd_valj", "ridd_valj2", "ridd_fly", "ridd_fly2", "ridd_att", "ridd_att2", "ridd_str", "ridd_str2",
    "ridd_do", "ridd_do2", "kava_valj", "kava_valj2", "kava_fly", "kava_fly2", "kava_att", "kava_att2",
    "kava_str", "kava_str2", "kava_do", "kava_do2", "tungka_valj", "tungka_valj2", "tungka_fly",
    "tungka_fly2", "tungka_att", "tungka_att2", "tungka_str", "tungka_str2", "tungka_do", "tungka_do2",
    "litenbat_att", "litenbat_att2", "litenbat_loop", "litenbat_loop2", "mellanbat_loop",
    "mellanbat_str", "storstabat_att", "storstabat_valj", "hav_strid_litenvsliten",
    "hav_strid_melvsstor", "kunglpabud", "rberg", "countrylose",
};
