~Version Information
 VERS.                 2.0 :   CWLS LOG ASCII STANDARD - VERSION 2.0
 WRAP.                  NO :   ONE LINE PER DEPTH STEP
~Well Information
#MNEM.UNIT       DATA       DESCRIPTION
 STRT.M          100.0000 : START DEPTH
 STOP.M          102.0000 : STOP DEPTH
 STEP.M            0.5000 : STEP
 NULL.          -999.25   : NULL VALUE
 WELL.          W-1       : WELL
~Curve Information
 DEPT.M                   : DEPTH
 LITH.                    : LITHOLOGY CODE
~A  DEPTH   LITH
100.0   sand
100.5   shale
101.0   -999.25
101.5   sand
102.0   -999.2500
