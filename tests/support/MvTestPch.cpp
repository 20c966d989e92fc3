// The one source of a precompiled-header target (mv_add_test_pch): the headers come in
// through the precompiled header alone.
