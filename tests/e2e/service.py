# Placeholder until the service fixtures (tuvo-server once per session) land here.
