// fourier-batch run --setup and --save-setup: a setup file as the base of the
// options, and the options written as a setup file.
#include <filesystem>
#include <new>
#include <system_error>

#include "base/textfile.h"
#include "batch.h"
#include "core/datatable.h"
#include "numtext/numtext.h"
#include "runoptions.h"

using namespace fa::base;
using namespace fa::core;

namespace {

// The function of the setup, unless an option chooses one.
void TakeFunction(const TSetup& s, const std::string& setupFile, TRunOptions& o) {
  switch (s.Source) {
    case TFuncSource::Catalogue:
      // A negative index names no catalogue function, so o.function stays unset.
      if (s.FuncIndex >= 0) o.function = s.FuncIndex;
      break;
    case TFuncSource::Formula: o.formula = s.FormulaText; break;
    case TFuncSource::Table:
      // The data path is worked out from the setup file's own path. The copy of the setup kept
      // beside it is what ChooseSetupData later dereferences.
      o.dataFile = SetupDataPath(setupFile, s.DataFile);
      o.dataSetup = std::make_shared<const TSetup>(s);
      break;
  }
}

}  // namespace

std::optional<int> ApplyRunSetup(TRunOptions& o, const std::set<std::string>& given) {
  BatchDialogs dialogs;
  const TSetupRead read = ReadSetupFile(*o.setupFile);
  if (!read.Setup) {
    dialogs.Message(MsgKind::Error, read.Error);
    return kExitFailed;
  }
  if (!read.Warning.empty()) dialogs.Message(MsgKind::Information, read.Warning);
  TSetup s = *read.Setup;
  // This must come before the texts are copied into o, as the formula and settings below are taken
  // from s as they stand.
  AdaptSetupSeparator(s, fa::numtext::DecimalSeparator());
  const auto free = [&given](const char* option) { return given.count(option) == 0; };
  // One such option shuts out the setup's function whole: with --formula given over a table setup,
  // neither dataFile nor dataSetup is set.
  if (free("--function") && free("--formula") && free("--data")) TakeFunction(s, *o.setupFile, o);
  // A setting's key with "--" in front is its option's name, so a key "x" yields to a given "--x".
  ForEachRunSetting([&](const char* key, auto member) {
    if (free(("--" + std::string(key)).c_str())) o.run.*member = s.Run.*member;
  });
  return std::nullopt;
}

// Needs o.dataSetup, and without stored values o.dataFile and o.setupFile too. The table is filled
// apart from the state, so a failed read leaves the chosen function as it was.
bool ChooseSetupData(const TRunOptions& o, TAppState& state, IDialogs& dialogs) {
  const TSetup& s = *o.dataSetup;
  try {
    auto table = std::make_shared<TDataTable>();
    if (s.DataValues) {
      *table = SetupTable(s);
    } else {
      std::string message;
      if (!ReadDataTable(*o.dataFile, *table, message)) {
        dialogs.Message(MsgKind::Error, SetupDataErrorText(*o.setupFile, s, message));
        return false;
      }
    }
    SelectTable(state, std::move(table));
  } catch (const std::bad_alloc&) {
    dialogs.Message(MsgKind::Error, kOutOfMemoryText);
    return false;
  }
  return true;
}

int SaveRunSetup(const TRunOptions& o, const TRunSettings& settings, const TAppState& state,
                 IDialogs& dialogs) {
  TSetup s = SetupOfRunSettings(settings);
  if (o.function) {
    s.FuncIndex = *o.function;
  } else if (o.formula) {
    s.Source = TFuncSource::Formula;
    s.FormulaText = *o.formula;
  } else if (o.dataFile) {
    s.Source = TFuncSource::Table;
    std::error_code ec;
    // Made absolute so that the setup does not depend on the directory it is later used from; if
    // that fails, the path is kept as typed.
    const std::filesystem::path path = std::filesystem::absolute(*o.dataFile, ec);
    s.DataFile = ec ? *o.dataFile : path.string();
    // A setup that carried its values is saved with them again, even without --save-setup-values.
    if ((o.saveSetupValues || (o.dataSetup && o.dataSetup->DataValues)) && state.Table)
      s.DataValues.emplace(state.Table->Y.begin(), state.Table->Y.end());
  }
  if (WriteSetupFile(o.saveSetup, s)) return kExitOk;
  dialogs.Message(MsgKind::Error, kFileSaveErrorText + o.saveSetup);
  return kExitFailed;
}
