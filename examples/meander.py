#!/usr/bin/env python3
"""A meandering river from Python: a simulation on a small grid, one launch from a seed and the
three numbers of the inference, a few read-outs, and the deposit block saved as a T2Q grid.

Usage: meander.py [output folder]   (default: build/example/run/ of the source tree)
"""
import sys
from pathlib import Path

import tarvo

# The grid: 150 x 130 nodes of 10 m, a 1500 m by 1300 m alluvial plain: each side spans the 40
# channel widths (1200 m for the 30 m wide channel the inference derives) over which meander loops
# develop in full.
NX, NY, MESH = 150, 130, 10.0
# The run: channel 3 m deep at most, sand-body extension index 100, 40 % net-to-gross, 300 years.
SEED, HMAX, ISBX, NET_TO_GROSS, YEARS = 1234, 3.0, 100, 40.0, 300
CELL = 0.25  # height of the exported cells (m)

FACIES = [(tarvo.FACIES_CL_ID, tarvo.FACIES_CL_LABEL), (tarvo.FACIES_PB_ID, tarvo.FACIES_PB_LABEL),
          (tarvo.FACIES_SP_ID, tarvo.FACIES_SP_LABEL), (tarvo.FACIES_LV_ID, tarvo.FACIES_LV_LABEL),
          (tarvo.FACIES_OB_ID, tarvo.FACIES_OB_LABEL), (tarvo.FACIES_MP_ID, tarvo.FACIES_MP_LABEL)]


def main(argv):
    default = Path(__file__).resolve().parent.parent / "build" / "example" / "run"
    folder = Path(argv[1]) if len(argv) > 1 else default
    folder.mkdir(parents=True, exist_ok=True)

    simulation = tarvo.Tarvo(NX, NY, MESH)
    if not simulation.launch(SEED, HMAX, ISBX, NET_TO_GROSS, niter=YEARS):
        print("The simulation did not run (see the messages above).")
        return 1

    domain = simulation.getDomain()
    print()
    print("Age: %d iterations" % simulation.getAge())
    print("Sinuosity: %.3f" % simulation.getSinuosity())
    print("Facies proportions:")
    for facies, label in FACIES:
        share = domain.getProportionFull(facies, -tarvo.QV_UNKNOWN_REAL_VALUE,
                                         tarvo.QV_UNKNOWN_REAL_VALUE)
        print("  %-20s %5.1f %%" % (label, 100.0 * share))
    print("Mean topography: %.3f m" % domain.getMeanTopo())

    path = folder / "meander.t2q"
    if not domain.saveT2Q(str(path), CELL, True, True, True):
        print("The block could not be saved (see the messages above).")
        return 1
    print("Deposit block (facies, grain size, age) saved in %s" % path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
