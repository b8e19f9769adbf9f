#pragma once
// The record harness under its former name.
#include "records/support/record_harness.hpp"
