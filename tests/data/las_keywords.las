~VERSION INFORMATION
 VERS.                          2.0 :   CWLS LOG ASCII STANDARD
 WRAP.                          NO  :   ONE LINE PER DEPTH STEP
~WELL INFORMATION
#MNEM.UNIT              DATA                       DESCRIPTION
STRT    .M              1670.0000                :START DEPTH
NULL    .               -999.25                  :NULL VALUE
WELL    .       AAAAA_2            :WELL
~ASCII
1670.000  123.450
1669.875  123.450
