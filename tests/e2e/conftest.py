# The end-to-end fixtures live in two plugin modules: `harness` runs the tuvo binary with a
# throwaway home, `service` starts tuvo-server once per session.
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))

pytest_plugins = ["harness", "service"]
