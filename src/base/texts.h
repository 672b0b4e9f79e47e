// The user-visible texts of the bottom layer, each written once (texts.cpp)
// and looked up by its identifier.
#pragma once

#include <cstdint>

namespace fa::base {

enum class TBaseText : std::uint16_t {
  Cancelled,        // the journal's last line after a run the user stopped
  StoppedBySignal,  // the line written on a signal, before the signal's name
  FileSaveError,    // a file that could not be written, followed by its name
  // The stages of a run as the progress dialog and the batch tool name them.
  StageTabulation,
  StageCoefficients,
  StageSeries,
  StageTables,
  StageStudy,
  // The runtime's texts for the three floating-point failures.
  InvalidOp,
  DivByZero,
  Overflow,
};

// The text of id, exactly as it is shown.
const char* Text(TBaseText id);

// The texts that other layers show as they are, by name.
extern const char* const kCancelledText;        // Text(TBaseText::Cancelled)
extern const char* const kStoppedBySignalText;  // Text(TBaseText::StoppedBySignal)
extern const char* const kFileSaveErrorText;    // Text(TBaseText::FileSaveError)
extern const char* const kInvalidOpText;        // Text(TBaseText::InvalidOp)
extern const char* const kDivByZeroText;        // Text(TBaseText::DivByZero)
extern const char* const kOverflowText;         // Text(TBaseText::Overflow)

}  // namespace fa::base
