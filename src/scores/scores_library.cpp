// scores subsystem
