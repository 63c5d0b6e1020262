#pragma once
// SeedGenerator: the one integer random source of a simulation.
//
// The minimal standard multiplicative congruential generator of Park and Miller (multiplier
// 16807 = 7^5, modulus 2^31 − 1), stepped with Schrage's method in 32-bit signed arithmetic, with a
// table of 32 entries of which only the first takes part in drawing: the stream is the
// congruential stream delayed by one step. Every random value of the system (the distribution
// generators, the Poisson event clocks) is drawn from one generator through borrowed pointers, so
// the stream is fully determined by the state below: the same seed gives the same simulation,
// and a saved and restored generator continues the very same stream. Every number, order and
// step here is therefore part of the contract.
//
// Owns its state (the current seed), the last output and the table (32 entries, always). Borrows
// a tracer (read-only, may be null) for one warning only: see reset.
//
// Quantities:
// - seed / state: a 32-bit signed integer. Seeds 1 to 2147483646 run exactly as the recurrence
//   says. A negative seed steps into the positive range (−1 gives 2147466840). The three seeds
//   that are multiples of the modulus (0, 2147483647 and −2147483647) would freeze the stream at
//   0 (every draw 0, and later the logarithm of 0 in the normal and Poisson draws): reset and
//   deserialize replace them by _replacement_seed and trace a warning.
// - draw (get_next): an int in 1..2147483646.
//
// With x(k) the k-th state after a seed s, the draws after reset(s) are x(1), x(33), x(34), ...
// A new generator starts from 165426111 with one extra step: its first draw is 1593574391.
//
// The seed block of the keyword file (serialize, deserialize) is 34 lines, in this order: "SEED"
// (state), "SHSEED" (last output), "SEED1" to "SEED32" (table entries 1 to 32), all ints.
//
// Nothing throws. serialize and deserialize report through their bool result only.

#include <array>

#include "QvConstants.hpp"

class iTracer;
class InDataFile;
class OutDataFile;

class SeedGenerator {
public:
  // Recurrence constants (32-bit signed): modulus 2^31 − 1, also the divisor of the uniform
  // mapping; multiplier 7^5; Schrage's quotient (modulus / multiplier) and rest (modulus %
  // multiplier), which keep every intermediate product within 32 bits.
  static constexpr QV_tseed _modulus = QV_RN_DEFAULT_MODULUS;
  static constexpr QV_tseed _multiplier = QV_RN_DEFAULT_MULTIPLIER;
  static constexpr QV_tseed _quotient = QV_RN_DEFAULT_QUOTIENT;
  static constexpr QV_tseed _rest = QV_RN_DEFAULT_REST;
  static constexpr int _table_size = QV_RN_SHUFFLING_TABLE_SIZE;

  // Initial state of a new generator and of a restore without a seed block: the default of the
  // SIM_SEED parameter.
  static constexpr QV_tseed _default_seed = DEF_SIM_SEED;

  // Seed used in place of one that would freeze the stream at 0. The default seed: such a seed
  // then runs as if the user had given no seed at all, and the same bad seed always gives the
  // same simulation.
  static constexpr QV_tseed _replacement_seed = _default_seed;

  // State _default_seed, one step, then the table filled (init): first draw 1593574391.
  // tracer: receives the warning of a replaced seed; null traces nothing.
  explicit SeedGenerator(iTracer const* tracer = nullptr);

  // Copies state, last output, table and the tracer.
  SeedGenerator(SeedGenerator const& other);
  // Copies state, last output and table (the table unless other is this object); keeps this
  // generator's own tracer.
  SeedGenerator& operator=(SeedGenerator const& other);
  // The same copy as assignment, without result.
  void resetFrom(SeedGenerator const& other);
  virtual ~SeedGenerator() = default;

  // One step of the state: s × 16807 mod 2147483647 by Schrage's method.
  void update_seed();

  // Fills the table: for each entry in order, one step, and the new state goes into the entry;
  // then the last output is entry 1. The state ends 32 steps further.
  void init();

  // Reseeds: state = seed (or _replacement_seed with a warning for 0, 2147483647, −2147483647),
  // then init() without a step before it: reset(165426111) draws 1472808359 first, not
  // 1593574391 as a new generator does.
  void reset(int const& seed);

  // One draw: returns entry 1, then steps the state and stores it into entry 1.
  int get_next();

  // The current state, which the simulator calls the current seed (written back into SIM_SEED).
  QV_tseed current_seed() const { return _seed; }

  // Writes the seed block (see above) as int keyword lines. False, writing nothing, when the
  // file is not in a good state; true otherwise (a failure of the writes themselves is not seen).
  bool serialize(OutDataFile& file) const;

  // Reads the seed block; the keywords may stand anywhere in the file. State = _default_seed
  // first. True when "SEED", "SHSEED" and "SEED1" to "SEED32" are all read. Otherwise false and the
  // table is refilled from the state (as init does): a file with "SEED" but no complete table
  // continues as reset(SEED) would; a file without "SEED" (or not readable) as
  // reset(_default_seed) would. A saved "SEED" that would freeze the stream is replaced as in
  // reset (with the warning), and the result is false.
  bool deserialize(InDataFile& file);

private:
  // seed itself, or _replacement_seed with a traced warning when seed would freeze the stream.
  QV_tseed runnable_seed(QV_tseed seed) const;

  QV_tseed _seed;                                // state
  QV_tseed _last;                                // last output ("SHSEED")
  std::array<QV_tseed, _table_size> _table;      // entries 1 to 32 at indices 0 to 31
  iTracer const* _tracer;                        // borrowed, may be null
};
