#!/usr/bin/env python3
"""Draws what the showcase (examples/meander.batch) made, from its own output files: the slice
as a facies map, a cross-section of the last deposit block along the row of the extracted wells,
and the column of one extracted well. Needs matplotlib (Debian: python3-matplotlib) and the
module tarvo (for the facies ids and labels).

Usage: plot_showcase.py [output folder [picture]]
  output folder  where the showcase ran (default: build/example/run/ of the source tree)
  picture        the PNG file to write (default: showcase.png in the output folder)
"""
import glob
import sys
from pathlib import Path

try:
    import matplotlib
    matplotlib.use("Agg")  # a file, no window
    import matplotlib.pyplot as plt
    from matplotlib.colors import ListedColormap
    from matplotlib.patches import Patch, Rectangle
except ImportError:
    sys.exit("plot_showcase.py needs matplotlib, which is not installed for " + sys.executable +
             ": install the Debian package python3-matplotlib "
             "(sudo apt-get install python3-matplotlib)")
import numpy as np

try:
    import tarvo
except ImportError:
    sys.exit("plot_showcase.py needs the module tarvo: run scripts/example.sh (which installs "
             "it), or put the build's python folder on PYTHONPATH")

# The facies of the catalogue by id: brief code and label from the module, display colour
# (r, g, b) as the catalogue gives it (the module does not publish the colours).
FACIES = [
    ("UDF", (0.6, 0.6, 0.9)), ("CL", (1.0, 0.5, 0.0)), ("PB", (1.0, 1.0, 0.0)),
    ("SP", (0.75, 0.75, 0.55)), ("CSI", (0.8, 0.5, 0.2)), ("CCH", (0.8, 1.0, 0.2)),
    ("CSII", (0.8, 0.8, 0.2)), ("LV", (0.4, 0.8, 0.2)), ("OB", (0.0, 1.0, 0.0)),
    ("MP", (0.0, 0.8, 0.5)), ("CF", (0.5, 0.5, 0.5)), ("WL", (0.85, 0.45, 0.85)),
    ("DR", (0.6, 0.8, 0.9)), ("PL", (1.0, 0.8, 1.0)),
]
for facies_id, (name, _) in enumerate(FACIES):
    assert getattr(tarvo, "FACIES_%s_ID" % name) == facies_id, name
LABELS = [getattr(tarvo, "FACIES_%s_LABEL" % name) for name, _ in FACIES]
COLORS = [color for _, color in FACIES]
NO_DEPOSIT = (1.0, 1.0, 1.0)  # where no deposit reaches: the undefined texts and facies 255
FACIES_MAP = ListedColormap(COLORS + [NO_DEPOSIT])


def read_t2q(path):
    """The header of a T2Q file (a dict of texts) and one array per variable, [k, j, i] (2D:
    [j, i]), NaN where the file holds its undefined text. Axis order +Y +X +Z only."""
    header = {}
    with open(path) as f:
        for line in f:
            key, _, value = line.rstrip("\n").partition(" ")
            header[key] = value.strip()
            if key == "T2Q_VALUES":
                break
        count = int(header["T2Q_NB_VARIABLES"])
        undefined = [header["T2Q_UNDEFINED_%d" % (k + 1)] for k in range(count)]
        table = np.genfromtxt(f, missing_values=undefined, filling_values=np.nan, ndmin=2)
    if header["T2Q_ORDER"] != "+Y +X +Z":
        sys.exit("%s: axis order %s is not handled here (+Y +X +Z only)" % (path, header["T2Q_ORDER"]))
    sizes = [int(n) for n in header["T2Q_NB_NODES"].split()]
    nx, ny, nz = sizes[0], sizes[1], sizes[2] if len(sizes) > 2 else 1
    columns = [table[:, k].reshape(nz, nx, ny).transpose(0, 2, 1) for k in range(count)]
    if len(sizes) == 2:
        columns = [column[0] for column in columns]
    return header, columns


def axes_of(header):
    """The positions (m) of the nodes along x and y, and of the cell centres along z (3D files):
    the grid's location plus its origin plus the index times the lag (the grid's own axes, which
    are the geographic ones when T2Q_ROTATION is 0)."""
    location = [float(v) for v in header["T2Q_LOCATION"].split()]
    origin = [float(v) for v in header["T2Q_ORIGIN"].split()]
    lags = [float(v) for v in header["T2Q_LAGS"].split()]
    sizes = [int(n) for n in header["T2Q_NB_NODES"].split()]
    return [location[a] + origin[a] + lags[a] * np.arange(sizes[a]) for a in range(len(sizes))]


def facies_codes(values):
    """Facies ids as colour-map indices: the undefined text (NaN) and 255 give "no deposit"."""
    codes = np.where(np.isnan(values), 255, values)
    return np.where(codes > len(FACIES) - 1, len(FACIES), codes).astype(int)


def edges(centres):
    """Cell edges around evenly spaced centres."""
    step = centres[1] - centres[0] if len(centres) > 1 else 1.0
    return np.append(centres - step / 2, centres[-1] + step / 2)


def read_tvk(path):
    """A vertical TVK well of standard facies: its location (x, y), top elevation and samples
    [(facies id, top, bottom)] from the top down (m, geographic)."""
    keys, rows, in_rows = {}, [], False
    with open(path) as f:
        for line in f:
            text = line.strip()
            if not text or text.startswith("#"):
                continue
            if text.startswith("~"):
                in_rows = text[1:].startswith("Ascii")
            elif in_rows:
                rows.append(text.split())
            elif "=" in text:
                key, _, value = text.partition("=")
                keys[key.strip()] = value.strip()
    if "DEPTH_COLUMN" not in keys or keys.get("STANDARD_FACIES") not in ("1", None):
        sys.exit("%s: only vertical wells of standard facies are drawn here" % path)
    top = float(keys["Z_TOP"])
    facies_column = int(keys.get("FACIES_COLUMN", keys.get("ATTRIBUTE_COLUMN", "1"))) - 1
    depth_column = int(keys["DEPTH_COLUMN"]) - 1
    samples, above = [], top
    for row in rows:
        bottom = top - float(row[depth_column])
        samples.append((int(row[facies_column]), above, bottom))
        above = bottom
    return (float(keys["X_WELL"]), float(keys["Y_WELL"])), top, samples


def draw(folder, picture):
    slice_file = folder / "slice.t2q"
    blocks = sorted(glob.glob(str(folder / "meander_*.t2q")))
    wells = sorted(glob.glob(str(folder / "w_*_*.tvk")),
                   key=lambda p: [int(n) for n in Path(p).stem.split("_")[1:]])
    missing = [name for name, found in (("slice.t2q", slice_file.exists()),
                                        ("meander_<age>.t2q", blocks), ("w_<i>_<j>.tvk", wells))
               if not found]
    if missing:
        sys.exit("%s holds no %s: run the showcase there first (scripts/example.sh, or "
                 "tarvo-batch meander.batch in that folder)" % (folder, ", ".join(missing)))
    block_file = Path(blocks[-1])
    well_file = Path(wells[len(wells) // 2])
    j_well = int(well_file.stem.split("_")[2])  # its row, counted from 1

    slice_header, (slice_facies,) = read_t2q(slice_file)
    block_header, block = read_t2q(block_file)
    variables = [block_header["T2Q_VARIABLE_%d" % (k + 1)] for k in range(len(block))]
    if "Facies" not in variables:
        sys.exit("%s holds no facies (T2Q_FACIES = 1 writes them)" % block_file)
    block_facies = block[variables.index("Facies")]
    (x_well, _), _, samples = read_tvk(well_file)
    x, y = axes_of(slice_header)
    bx, by, bz = axes_of(block_header)
    row = j_well - 1
    section = block_facies[:, row, :]  # [k, i]

    figure = plt.figure(figsize=(10, 9.2), dpi=90)
    grid = figure.add_gridspec(2, 2, width_ratios=[5.2, 1], height_ratios=[1.5, 1],
                               hspace=0.28, wspace=0.08)
    slice_axes = figure.add_subplot(grid[0, 0])
    legend_axes = figure.add_subplot(grid[0, 1])
    section_axes = figure.add_subplot(grid[1, 0])
    well_axes = figure.add_subplot(grid[1, 1], sharey=section_axes)
    legend_axes.axis("off")

    # The slice, seen from above.
    slice_axes.pcolormesh(edges(x), edges(y), facies_codes(slice_facies), cmap=FACIES_MAP,
                          vmin=-0.5, vmax=len(FACIES) + 0.5)
    slice_axes.axhline(by[row], color="black", linewidth=0.8, linestyle="--")
    for w in wells:
        (wx, wy), _, _ = read_tvk(w)
        slice_axes.plot(wx, wy, marker="v", color="black", markersize=7)
    slice_axes.set_aspect("equal")
    elevation = float(slice_header["T2Q_VARIABLE_1"][len("Slice_at_"):].rstrip("m"))
    slice_axes.set_title("%s: the facies at the elevation %g m, seen from above\n"
                         "(dashed: the section below; triangles: the extracted wells)"
                         % (slice_file.name, elevation), fontsize=9)
    slice_axes.set_xlabel("x (m)")
    slice_axes.set_ylabel("y (m)")

    # The block along the wells' row.
    section_axes.pcolormesh(edges(bx), edges(bz), facies_codes(section), cmap=FACIES_MAP,
                            vmin=-0.5, vmax=len(FACIES) + 0.5)
    for w in wells:
        (wx, _), _, _ = read_tvk(w)
        section_axes.axvline(wx, color="black", linewidth=0.8,
                             linestyle="-" if Path(w) == well_file else ":")
    section_axes.set_title("%s along row %d (y = %g m; solid: %s)"
                           % (block_file.name, j_well, by[row], well_file.name), fontsize=9)
    section_axes.set_xlabel("x (m)")
    section_axes.set_ylabel("elevation (m)")

    # The well, as its TVK file lists it.
    for facies_id, top, bottom in samples:
        well_axes.add_patch(Rectangle((0, bottom), 1, top - bottom, facecolor=COLORS[facies_id],
                                      edgecolor="black", linewidth=0.4))
    well_axes.set_xlim(0, 1)
    well_axes.set_xticks([])
    well_axes.tick_params(labelleft=False)
    well_axes.set_title("%s\n(x = %g m)" % (well_file.name, x_well), fontsize=9)
    well_axes.set_xlabel("the well's column")

    present = set(np.unique(facies_codes(slice_facies))) | set(np.unique(facies_codes(section)))
    present |= {facies_id for facies_id, _, _ in samples}
    handles = [Patch(facecolor=COLORS[k], edgecolor="black", linewidth=0.4,
                     label="%d %s" % (k, LABELS[k])) for k in range(len(FACIES)) if k in present]
    if len(FACIES) in present:
        handles.append(Patch(facecolor=NO_DEPOSIT, edgecolor="black", linewidth=0.4,
                             label="no deposit"))
    legend_axes.legend(handles=handles, loc="upper left", title="facies", fontsize=9,
                       title_fontsize=9, frameon=False)

    # The section's vertical exaggeration, from the drawn sizes of its axes.
    figure.canvas.draw()
    box = section_axes.get_window_extent()
    (x0, x1), (z0, z1) = section_axes.get_xlim(), section_axes.get_ylim()
    exaggeration = ((x1 - x0) / box.width) / ((z1 - z0) / box.height)
    section_axes.text(0.99, 0.02, "vertical scale x %d" % round(exaggeration),
                      transform=section_axes.transAxes, ha="right", va="bottom", fontsize=8,
                      bbox=dict(facecolor="white", edgecolor="none", alpha=0.8))

    figure.suptitle("The showcase after %s iterations" % block_file.stem.split("_")[-1].lstrip("0"),
                    fontsize=11)
    figure.savefig(picture, dpi=90, bbox_inches="tight")
    print("Picture of %s written to %s" % (folder, picture))


def main(argv):
    if len(argv) > 3 or (len(argv) > 1 and argv[1] in ("-h", "--help")):
        print(__doc__)
        return 64 if len(argv) > 3 else 0
    default = Path(__file__).resolve().parent.parent / "build" / "example" / "run"
    folder = Path(argv[1]) if len(argv) > 1 else default
    picture = Path(argv[2]) if len(argv) > 2 else folder / "showcase.png"
    draw(folder, picture)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
