"""A private Xvfb for the benchmark scripts: the server takes the first free display number
itself and writes it on -displayfd once it accepts connections; -noreset keeps it from resetting
(and refusing connections meanwhile) each time its last client leaves."""
import os
import select
import subprocess
import tempfile
import time


def start_xvfb(*extra_args, timeout=30):
    """(process, display) of a new Xvfb with one 1024 x 768 screen and `extra_args`."""
    read_end, write_end = os.pipe()
    log = tempfile.TemporaryFile()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-noreset", "-screen", "0", "1024x768x24",
                             *extra_args, "-nolisten", "tcp"],
                            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=log)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + timeout
    with os.fdopen(read_end, "rb", buffering=0) as pipe:
        # The number and a newline, or end of file when the server gave up first.
        while not number.endswith(b"\n") and select.select([pipe], [], [], max(0.0, deadline - time.monotonic()))[0]:
            chunk = pipe.read(64)
            if not chunk:
                break
            number += chunk
    if not number.strip().isdigit():
        xvfb.kill()
        xvfb.wait()
        log.seek(0)
        raise RuntimeError(f"Xvfb did not start: {log.read().decode(errors='replace')[-500:]}")
    return xvfb, f":{number.strip().decode()}"
