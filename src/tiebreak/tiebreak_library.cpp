// tiebreak subsystem
