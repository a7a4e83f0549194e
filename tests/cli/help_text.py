"""What the tests read from quarrow-cli's help."""

import re
import subprocess


def listed_commands(cli):
    """The commands that `quarrow-cli --help` lists, in its order."""
    top = subprocess.run([cli, "--help"], stdout=subprocess.PIPE, text=True, check=True).stdout
    blocks = re.findall(r"^(?:Sub)?[Cc]ommands:\n(.*?)(?:\n\n|\Z)", top, re.M | re.S)
    commands = re.findall(r"^  (\S+) ", "\n".join(blocks), re.M)
    if not commands:
        raise ValueError(f"quarrow-cli --help lists no command:\n{top}")
    return commands
