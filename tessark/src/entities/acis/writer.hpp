#pragma once
#include <string>

#include "entities/acis/types.hpp"

namespace tessark {

// Writes a model as SAT text: the header (three lines; only the first for
// data of ACIS 1.x, which has no text and reals lines), one line per record
// and the end-marker line, every line ended by LF. Cannot fail.
std::string write_sat(const AcisModel& model);

// A number as SAT text writes it (header reals and Real values).
std::string format_sat_number(double x);

// The SAT text of one value of the kinds Word, EnumWord, Reference, Integer,
// True, False and Raw (Real and CountedText are written by `write_sat`).
std::string write_sat_value(const AcisValue& value);

// The shortest decimal text that reads back as `x`, without an exponent.
std::string shortest_decimal(double x);

}  // namespace tessark
