// The journal tables of a run.
#pragma once

#include "base/journal.h"
#include "base/types.h"
#include "dtf/dtf03.h"

void ReportFuncTable(const TD1ArrT& funcTab, IJournal& journal, Extended xb, Extended xe);
// style: 0 "Cn, Pn", 1 "An, Bn", anything else (-1) empty lines.
void ReportCoeffTable(const TDTF03* dtf, int style, IJournal& journal);
void ReportApproxTable(const TD1ArrT& funcTab, const TGraphArr& approxTab, IJournal& journal);
