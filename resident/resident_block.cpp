// The layout checks of resident_block.h are compiled here once.
#include "resident/resident_block.h"
#include "resident/transient_block.h"
