// Notation:
//   s   the state, a 32-bit signed integer
//   m   the modulus 2^31 − 1 = 2147483647
//   a   the multiplier 16807
//   q   Schrage's quotient m / a = 127773 (truncated)
//   r   Schrage's rest m % a = 2836
#include "SeedGenerator.hpp"

#include <string>

#include "InDataFile.hpp"
#include "OutDataFile.hpp"
#include "TraceMessage.hpp"

namespace {

const std::string key_state = "SEED";
const std::string key_last = "SHSEED";

// "SEED" followed by the entry's 1-based number, without leading zeros.
std::string key_entry(int number) { return key_state + std::to_string(number); }

}  // namespace

SeedGenerator::SeedGenerator(iTracer const* tracer)
  : _seed(_default_seed), _last(_default_seed), _table{}, _tracer(tracer)
{
  update_seed();
  init();
}

SeedGenerator::SeedGenerator(SeedGenerator const& other)
  : _seed(other._seed), _last(other._last), _table(other._table), _tracer(other._tracer)
{
}

SeedGenerator& SeedGenerator::operator=(SeedGenerator const& other)
{
  _seed = other._seed;
  _last = other._last;
  if (this != &other) _table = other._table;
  return *this;
}

void SeedGenerator::resetFrom(SeedGenerator const& other)
{
  *this = other;
}

void SeedGenerator::update_seed()
{
  // Schrage: with s = k q + j (k = s / q truncated, j = s − k q, the sign of s),
  //   a s mod m = a j − r k, plus m when negative.
  // |a j| < a q ≤ m and |r k| < m because r < q, so no intermediate value leaves 32 bits.
  const QV_tseed k = _seed / _quotient;
  const QV_tseed j = _seed - k * _quotient;
  QV_tseed t = _multiplier * j - _rest * k;
  if (t < 0) t += _modulus;
  _seed = t;
}

void SeedGenerator::init()
{
  for (QV_tseed& entry : _table) {
    update_seed();
    entry = _seed;
  }
  _last = _table[0];
}

QV_tseed SeedGenerator::runnable_seed(QV_tseed seed) const
{
  // A multiple of m steps to 0 (a · 0 mod m = 0), and 0 is a fixed point of the recurrence.
  if (seed % _modulus != 0) return seed;
  trace_message(_tracer, TL_WARNING,
                "Seed " + std::to_string(seed) + " would keep the random stream at 0 -> Use seed " +
                    std::to_string(_replacement_seed));
  return _replacement_seed;
}

void SeedGenerator::reset(int const& seed)
{
  _seed = runnable_seed(seed);
  init();
}

int SeedGenerator::get_next()
{
  _last = _table[0];
  update_seed();
  _table[0] = _seed;
  return _last;
}

bool SeedGenerator::serialize(OutDataFile& file) const
{
  if (!file.good()) return false;
  file.key_value(key_state, _seed);
  file.key_value(key_last, _last);
  for (int n = 1; n <= _table_size; ++n) file.key_value(key_entry(n), _table[n - 1]);
  return true;
}

bool SeedGenerator::deserialize(InDataFile& file)
{
  _seed = _default_seed;
  // Each keyword is searched from the start of the file; rewinding first also clears an
  // end-of-file state left by an earlier read of the file's last line.
  file.rewind();
  if (file.good()) {
    int value = 0;
    if (file.get_key_value(key_state, value)) {
      const QV_tseed state = runnable_seed(value);
      _seed = state;
      if (state == value && file.get_key_value(key_last, value)) {
        _last = value;
        int n = 1;
        for (; n <= _table_size && file.get_key_value(key_entry(n), value); ++n)
          _table[n - 1] = value;
        if (n > _table_size) return true;
      }
    }
  }
  init();  // continue from the state alone
  return false;
}
