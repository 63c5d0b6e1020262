// Test companion of the Python module: makes the tracers that the module itself never hands out,
// so that the tests can call the entries of the class iTracer and give GridReal_write a tracer.
// It shares SWIG's type registry with _tarvo, so its tracers are tarvo.iTracer objects (not
// owned: they live until the process ends). Built for the tests only, never installed.
//
// A tracer made here has its own trace function and progress function, which record what they
// are given for take_traced and take_progress.

%module tarvo_testing

%pythonbegin %{
import tarvo  # the Python class of iTracer, for the tracers returned here
%}

%{
#include <memory>
#include <string>
#include <vector>

#include "Tracer.hpp"

namespace {

std::string& traced()
{
  static auto* text = new std::string();
  return *text;
}

std::string& progress_steps()
{
  static auto* text = new std::string();
  return *text;
}

// "<level>text" for each message.
void record_trace(char const* text, TraceLevel level)
{
  traced() += "<" + std::to_string(static_cast<int>(level)) + ">" + text;
}

void record_step(int step) { progress_steps() += std::to_string(step) + " "; }

bool answer_go_on(int step)
{
  record_step(step);
  return true;
}

bool answer_stop(int step)
{
  record_step(step);
  return false;
}

// What record holds, leaving it empty.
std::string take(std::string& record)
{
  std::string text;
  text.swap(record);
  return text;
}

}  // namespace
%}

%include <std_string.i>

// The wrappers of SWIG 4.1 leave their first parameter (the module object) unused.
%exception {
  (void)self;
  $action
}

class iTracer;

%inline %{
// A new tracer (level TL_INFO, every switch off, interval 50) whose progress function answers
// go_on at every step.
iTracer* new_tracer(bool go_on = true)
{
  static auto* tracers = new std::vector<std::unique_ptr<Tracer>>();
  tracers->push_back(std::make_unique<Tracer>());
  Tracer* tracer = tracers->back().get();
  tracer->setTraceFunction(record_trace);
  tracer->setProgressFunction(go_on ? answer_go_on : answer_stop);
  return tracer;
}

// The messages traced since the last call, each as "<level>text".
std::string take_traced() { return take(traced()); }

// The progress steps asked since the last call, each followed by a blank.
std::string take_progress() { return take(progress_steps()); }
%}
