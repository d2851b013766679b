#include "KORPROJECT/results/DeliveryValues.h"

#include "KORPROJECT/measdata/MeasDataFilePair.h"

#include <span>

bool DeliveryValues::Append()
{
    if (m_values.empty())
        return true;
    // Also a failed write starts over: no value goes to the file twice.
    struct StartOver {
        std::vector<MeasDataElem>& values;
        ~StartOver() { values.clear(); }
    } startOver{m_values};
    return m_repeats.Append(std::span<const MeasDataElem>(m_values));
}

int DeliveryValues::WriteError() const { return m_pair.DataWriteError(); }
