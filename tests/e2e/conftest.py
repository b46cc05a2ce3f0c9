# The end-to-end fixtures live in two plugin modules: `harness` runs the tuvo binary with a
# throwaway home, `service` starts tuvo-server once per session.
import os
import signal
import sys

sys.path.insert(0, os.path.dirname(__file__))

pytest_plugins = ["harness", "service"]


def pytest_configure(config):
    restore_ending_signals()
    config.addinivalue_line(
        "markers", "windows: holds for tuvo.exe under Wine too (the Windows leg runs these)")
    config.addinivalue_line(
        "markers", "windows_only: about what tuvo.exe alone does (the Windows leg only)")
    config.addinivalue_line(
        "markers", "arm64: the short run of the arm64 build under qemu-user (scripts/e2e-static.sh)")


def restore_ending_signals():
    """The program runs as a terminal's foreground command would, with the signals that end it
    at their defaults. Started in the background (`nohup`, `&` in a script), pytest inherits SIGINT
    or SIGHUP ignored and would hand that on to every program it starts, which rightly leaves an
    ignored signal ignored: the tests of what a signal does would then see nothing happen."""
    defaults = {signal.SIGINT: signal.default_int_handler, signal.SIGHUP: signal.SIG_DFL,
                signal.SIGTERM: signal.SIG_DFL}
    for number, default in defaults.items():
        if signal.getsignal(number) == signal.SIG_IGN:
            signal.signal(number, default)


def pytest_collection_modifyitems(config, items):
    """The Windows leg runs the tests marked `windows` or `windows_only`, the Linux one every
    test but those marked `windows_only`."""
    from harness import WINDOWS

    def runs(item):
        if item.get_closest_marker("windows_only"):
            return WINDOWS
        return not WINDOWS or item.get_closest_marker("windows") is not None

    deselected = [item for item in items if not runs(item)]
    if deselected:
        config.hook.pytest_deselected(items=deselected)
        items[:] = [item for item in items if runs(item)]
