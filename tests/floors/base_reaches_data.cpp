// Must not build: the base floor reaching into the data floor.
#include "data/year_context.h"

int reachData() { return data::yearContext().processYear(); }
