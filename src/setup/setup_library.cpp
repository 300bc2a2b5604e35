// setup subsystem
