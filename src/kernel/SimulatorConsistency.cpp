// The guards and the description of the simulator's state: readiness, the consistency of the
// parameter set before a sequence, and the parameter listing.
#include "Simulator.hpp"

#include "MeanderCalculator.hpp"
#include "Parameters.hpp"
#include "TraceMessage.hpp"
#include "Tracer.hpp"
#include "Well.hpp"

bool Simulator::ready(bool warn) const
{
  if (_network != nullptr && _domain != nullptr) return true;
  if (warn)
    trace_message(_tracer.get(), TL_WARNING, "Simulator not ready (call init method first)");
  return false;
}

int Simulator::checkConsistency()
{
  // The ranges of the keys first: a key out of its range makes the empirical rules meaningless.
  if (_params->check(_last_message)) {
    trace_message(_tracer.get(), TL_ERROR, _last_message);
    return STE_CONSISTENCY_ERROR;
  }
  int status = _calc->check_consistency(_seeds.get());
  if (status == STE_NO_ERROR) return status;
  _last_message = "Some parameters are out of the usual range of values:" + MeanderCalculator::_msg;
  trace_message(_tracer.get(), status == STE_CONSISTENCY_ERROR ? TL_ERROR : TL_WARNING,
                _last_message);
  // A developer tracing at TL_DEBUG runs on through warnings; an error stays an error whatever
  // the level (forcing a run past one is the batch's explicit FORCE_SIMU).
  if (status == STE_CONSISTENCY_WARN && _tracer->traceLevel(TL_DEBUG)) {
    _last_message.clear();
    status = STE_NO_ERROR;
  }
  return status;
}

void Simulator::printParams() const
{
  iTracer const* tracer = _tracer.get();
  trace_continuation(tracer, "Tarvo parameters:" + _params->printParams(""));
  if (_wells.empty()) return;
  trace_continuation(tracer, "Wells content:");
  for (auto const& entry : _wells) trace_continuation(tracer, entry.second->debug(1));
}
