#pragma once

#include "Lib/components/KorPrConnection.h"
#include "PLATFORM/Export.h"

class VkCfgComp;

namespace korqdev {

// The network values as the other components need them: those of the
// component "Netzparameter" of the component's tree, or a new storage's
// values when the tree has none.
ZEB_EXPORT KorCfgPrConnectionDataStorage NetworkOf(VkCfgComp* component);

// Primary over secondary; a rating that is not a finite number above 0, or a
// ratio beyond the doubles, counts as ratio 1 (an infinite ratio never ends
// the cutting of the voltage span and gives infinite ranges).
double TransformerRatio(double primary, double secondary);
double VoltageRatio(const KorCfgPrConnectionDataStorage& network);
double CurrentRatio(const KorCfgPrConnectionDataStorage& network);

// 280 V across the transformer (divided by sqrt 3 in a three-wire network), or
// 280 V line to line without one (multiplied by sqrt 3 there).
double VoltageSpan(const KorCfgPrConnectionDataStorage& network);
// 6 A across the transformer, or 6 A without one.
double CurrentSpan(const KorCfgPrConnectionDataStorage& network);

// Cut to two significant digits when above 100 (484.97 gives 480).
double CutToTwoDigits(double value);

}  // namespace korqdev
