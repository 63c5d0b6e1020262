# The user's guide quotes files and texts of the project; each quotation must stay what it quotes
# (its Python session runs as the test docs.guide_session).
import inspect
import re
import subprocess
from pathlib import Path

import pytest

import tarvo

SOURCE = Path(__file__).resolve().parents[2]
GUIDE = (SOURCE / "docs" / "guide.md").read_text(encoding="utf-8")


def text_blocks(markdown):
    """The content of every ```text block of a Markdown text, in order."""
    blocks, current = [], None
    for line in markdown.splitlines(keepends=True):
        if current is None:
            if line.strip() == "```text":
                current = []
        elif line.strip() == "```":
            blocks.append("".join(current))
            current = None
        else:
            current.append(line)
    return blocks


class TestGuide:
    @pytest.mark.parametrize("name", ["w_hand.tvk", "w_las.las", "w_las_traj.txt"])
    def test_the_quoted_well_files_are_the_example_files(self, name):
        well = (SOURCE / "examples" / "wells" / name).read_text(encoding="utf-8")
        assert well in text_blocks(GUIDE)

    def test_the_continuation_prefix_is_as_described(self):
        # 14 blanks, a colon and a blank: 16 characters, as long as a level prefix.
        assert "14 blanks, a colon and a blank" in GUIDE
        example = "`              :   Mean Topography (m): 1.6`"
        assert example in GUIDE
        prefix = example[1:17]
        assert prefix == " " * 14 + ": " and len(prefix) == len("    Info      : ")

    def test_the_help_text_of_launch_is_the_module_s(self):
        doc = inspect.getdoc(tarvo.Tarvo.launch)
        quoted = [block for block in text_blocks(GUIDE) if "Help on function launch" in block]
        assert len(quoted) == 1
        heading = "launch" + str(inspect.signature(tarvo.Tarvo.launch))
        assert "\n" + heading + "\n" in quoted[0]
        assert "\n".join("    " + line for line in doc.splitlines()) in quoted[0]

    @pytest.mark.parametrize("path", ["docs/showcase.png", "examples/plot_showcase.py",
                                      "examples/wells/w_hand.tvk", "examples/wells/w_las.las",
                                      "examples/wells/w_las_traj.txt", "docs/batch-keys.md"])
    def test_the_files_it_names_exist(self, path):
        assert path.split("/", 1)[1] in GUIDE or path in GUIDE
        assert (SOURCE / path).is_file()

    def test_the_picture_stays_small(self):
        assert (SOURCE / "docs" / "showcase.png").stat().st_size < 300 * 1024

    def test_the_quoted_parameter_listing_has_the_form_it_describes(self):
        # "NAME = value (default)", " [min, max]" after it but for SIM_TYPE and the four
        # parameters of 0 or 1, then the advanced settings, labels padded to 44 characters.
        quoted = [block for block in text_blocks(GUIDE)
                  if block.startswith("    Info      : All parameters:\n")]
        assert len(quoted) == 1
        lines = quoted[0].splitlines()[1:]
        assert lines[0] == " " * 14 + ":   SIM_TYPE = Fluvial (Fluvial)"
        entry = re.compile(r"  [A-Z0-9_]+ = \S+ \(\S+\)( \[\S+, \S+\])?")
        setting = re.compile(r"  (\S.{43})= \S.*")
        kinds = []
        for line in lines[1:]:
            if line == "  ...":
                continue
            if entry.fullmatch(line):
                kinds.append("entry")
            else:
                assert setting.fullmatch(line), line
                kinds.append("setting")
        assert "entry" in kinds and kinds[-1] == "setting"
        assert kinds == sorted(kinds)  # every parameter before the first setting
        assert "`NAME = value (default)`" in GUIDE

    def test_the_quoted_grid_refusal_is_the_module_s(self):
        with pytest.raises(ValueError) as raised:
            tarvo.GridReal(1, 1, -10, -10)
        prose = " ".join(GUIDE.split())
        assert '`tarvo.GridReal(1, 1, -10, -10)` raises "%s"' % raised.value in prose

    def test_the_turbidite_depth_bound_is_the_key_reference_s(self):
        # The key reference is written from the code, which finds the bound by running the
        # inference; the guide must give the same range and the same first refused depth.
        keys = (SOURCE / "docs" / "batch-keys.md").read_text(encoding="utf-8")
        row = [line for line in keys.splitlines() if line.startswith("| `NEXUS_HMAX` |")]
        assert len(row) == 1
        top = re.search(r"\(turbidite 10 to (\d+)\)", row[0]).group(1)
        refused_from = re.search(r"from (\d+(?:\.\d+)?) m on", row[0]).group(1)
        prose = " ".join(GUIDE.split())
        assert "(10 to %s m in the turbidite system" % top in prose
        assert "from %s m on" % refused_from in prose
        assert "nearest bound for a deeper turbidite channel is %s m" % top in prose

    def test_two_launches_differ_from_one_as_quoted(self):
        # Each launch sets SIM_SEED, which starts the random stream again: the guide quotes the
        # mean topography of 150 + 150 years and of 300 years on the session's grid.
        def mean_topography(*lengths):
            simulation = tarvo.Tarvo(150, 130, 10.0)
            for niter in lengths:
                assert simulation.launch(1234, 3.0, 100, 40.0, niter=niter)
            return simulation.getDomain().getMeanTopo()

        split, whole = "%.3f" % mean_topography(150, 150), "%.3f" % mean_topography(300)
        assert split != whole
        prose = " ".join(GUIDE.split())
        assert ("niter=150)` twice leaves a mean topography (`getDomain().getMeanTopo()`) of %s m"
                % split) in prose
        assert "launch(1234, 3.0, 100, 40.0, niter=300)` once %s m" % whole in prose

    def test_a_launch_runs_on_its_inference_and_parts_from_the_batch_as_quoted(self, capsys):
        # The Python side of the guide's comparison with a batch of the same numbers (the batch's
        # side runs as NewJournalFileEndToEnd.TheGuidesDeepRiverBatch): the erodibility each
        # depth lays, and the mean topography and floods of 200 years on the session's grid. The
        # floods are the "Overbank Flow" lines that a verbose Tarvo prints.
        prose = " ".join(GUIDE.split())
        laid = []
        for depth in (3.0, 1.5, 6.0):
            simulation = tarvo.Tarvo(150, 130, 10.0)
            assert simulation.launch(1234, depth, 100, 40.0, niter=1)
            laid.append("%g for %g m" % (simulation.getDomain().getErodMax(), depth))
        assert ", ".join(laid) in prose
        capsys.readouterr()

        def run(depth):
            simulation = tarvo.Tarvo(150, 130, 10.0, True)
            assert simulation.launch(1234, depth, 100, 40.0, niter=200)
            floods = [int(age) for age in re.findall(r"Iteration (\d+) : Overbank Flow",
                                                     capsys.readouterr().out)]
            return "%.3f" % simulation.getDomain().getMeanTopo(), floods

        mean, floods = run(3.0)
        assert "(a mean of %s m, the first flood in year %d)" % (mean, floods[0]) in prose
        mean, floods = run(6.0)
        assert ("niter=200)` leaves a mean topography of %s m, its first flood in year %d and %d "
                "floods in all" % (mean, floods[0], len(floods))) in prose

    # The guide's launches at another depth on the session's grid, from seed 1234: (depth, years)
    # of each launch, and the sentence that quotes the mean topography (3 decimals) and the lowest
    # node (2 decimals) they leave. From 6 m to 1.5 m the channel, a quarter as deep and as wide,
    # is lowered into its own bed by 6 - 1.5 = 4.5 m (the depth of the lowest node, to 1 decimal),
    # and the trench stays; to 1.6 m, or in two steps through 3 m, it is only resized.
    @pytest.mark.parametrize("launches, quoted", [
        ([(6.0, 10), (1.5, 10)],
         "`launch(1234, 6.0, 100, 40.0, niter=10)` and then `launch(1234, 1.5, 100, 40.0, "
         "niter=10)` leave a mean topography of {mean} m and the lowest node "
         "(`getDomain().getMinTopo()`) at {lowest} m: the 15 m channel runs {sunk} m below the "
         "plain"),
        ([(6.0, 10), (1.5, 100)],
         "with `niter=100` in the second launch the trench is still there, {mean} m and "
         "{lowest} m"),
        ([(6.0, 10), (1.6, 10)], "the channel is only resized: {mean} m and {lowest} m"),
        ([(6.0, 10), (3.0, 1), (1.5, 10)],
         "`launch(1234, 3.0, 100, 40.0, niter=1)`, resizes the channel twice and never lowers it, "
         "and the 1.5 m launch then leaves {mean} m and {lowest} m"),
    ], ids=["6 then 1.5 m", "6 then 1.5 m for 100 years", "6 then 1.6 m", "6, 3 then 1.5 m"])
    def test_a_launch_at_another_depth_resizes_or_lowers_the_channel_as_quoted(self, launches,
                                                                            quoted):
        simulation = tarvo.Tarvo(150, 130, 10.0)
        for depth, years in launches:
            assert simulation.launch(1234, depth, 100, 40.0, niter=years)
        domain = simulation.getDomain()
        lowest = domain.getMinTopo()
        prose = " ".join(GUIDE.split())
        assert quoted.format(mean="%.3f" % domain.getMeanTopo(), lowest="%.2f" % lowest,
                             sunk="%.1f" % -lowest) in prose


def example_files():
    """The files of examples/ (paths relative to it): those git tracks in a clone, so that the
    outputs of a run from the folder do not count, else every file but Python's caches."""
    examples = SOURCE / "examples"
    try:
        listed = subprocess.run(["git", "-C", str(SOURCE), "ls-files", "--", "examples"],
                                capture_output=True, text=True, timeout=60)
    except OSError:
        listed = None
    if listed is not None and listed.returncode == 0 and listed.stdout.strip():
        return sorted(line[len("examples/"):] for line in listed.stdout.splitlines())
    return sorted(path.relative_to(examples).as_posix() for path in examples.rglob("*")
                  if path.is_file() and "__pycache__" not in path.parts)


class TestReadme:
    def test_the_layout_names_every_example_file(self):
        # The layout table of the README used to leave out the LAS well and its trajectory.
        readme = (SOURCE / "README.md").read_text(encoding="utf-8")
        rows = [line for line in readme.splitlines() if line.startswith("| `examples` |")]
        assert len(rows) == 1
        names = example_files()
        assert "wells/w_las.las" in names
        missing = [name for name in names if "`" + name + "`" not in rows[0]]
        assert missing == []
