// Always returns zero and reads or changes no state.
int korvaneWidgetsPlaceholder() { return 0; }
