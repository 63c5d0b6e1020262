# The user's guide quotes files and texts of the project; each quotation must stay what it quotes
# (its Python session runs as the test docs.guide_session).
import inspect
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
    def test_the_hand_written_well_is_the_example_file(self):
        well = (SOURCE / "examples" / "wells" / "w_hand.tvk").read_text(encoding="utf-8")
        assert well in text_blocks(GUIDE)

    def test_the_help_text_of_launch_is_the_module_s(self):
        doc = inspect.getdoc(tarvo.Tarvo.launch)
        quoted = [block for block in text_blocks(GUIDE) if "launch(self, *args, **kwargs)" in block]
        assert len(quoted) == 1
        assert "\n".join("    " + line for line in doc.splitlines()) in quoted[0]

    @pytest.mark.parametrize("path", ["docs/showcase.png", "examples/plot_showcase.py",
                                      "examples/wells/w_hand.tvk", "docs/batch-keys.md"])
    def test_the_files_it_names_exist(self, path):
        assert path.split("/", 1)[1] in GUIDE or path in GUIDE
        assert (SOURCE / path).is_file()

    def test_the_picture_stays_small(self):
        assert (SOURCE / "docs" / "showcase.png").stat().st_size < 300 * 1024
