#include "core/appstate.h"

TAppState App;

void OpenAppState(TAppState& s, IGraphPanel* graphP, IGraphPanel* graphI, IGraphPanel* graphD) {
  s.SelFuncIndex = -1;
  s.Dtf = std::make_unique<TDTF03>();
  s.GraphP = graphP;
  if (s.GraphP) s.GraphP->SetTitle(kGraphPTitle);
  s.GraphI = graphI;
  if (s.GraphI) s.GraphI->SetTitle(kGraphITitle);
  s.GraphD = graphD;
  if (s.GraphD) {
    s.GraphD->SetTitle(kGraphDTitle);
    s.GraphD->SetYFormat("%18.17f");
  }
}

void CloseAppState(TAppState& s) {
  if (s.Dtf) {
    s.Dtf->Release();
    s.Dtf.reset();
  }
  // The panels belong to the window, which destroys them after this; the state
  // only forgets them so that nothing points at them afterwards.
  s.GraphP = nullptr;
  s.GraphI = nullptr;
  s.GraphD = nullptr;
}
