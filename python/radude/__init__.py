"""radude: a toolkit for the SysML v2 and KerML textual modelling languages."""
