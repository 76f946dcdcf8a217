#pragma once
// QUORVEL as a program of the virtual PC: its image, its start and the four
// interrupt handlers at their offsets in its segment.

#include "pc/program.h"

pc::ProgramDefinition quorvel_program_definition();
