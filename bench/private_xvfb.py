"""A private Xvfb for the benchmark scripts: started on a random free display and handed back
once it takes connections."""
import random
import subprocess
import time


def start_xvfb(*extra_args):
    """(process, display) of a new Xvfb with one 1024 x 768 screen and `extra_args`."""
    for _ in range(20):
        display = f":{random.randrange(100, 900)}"
        xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1024x768x24", *extra_args, "-nolisten", "tcp"],
                                stderr=subprocess.DEVNULL)
        for _ in range(100):
            if xvfb.poll() is not None:
                break
            if subprocess.run(["xdpyinfo", "-display", display], capture_output=True).returncode == 0:
                return xvfb, display
            time.sleep(0.05)
        xvfb.kill()
        xvfb.wait()
    raise RuntimeError("no Xvfb display could be started")
