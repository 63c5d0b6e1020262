# =====================================================================
# A well log in the LAS 2.0 format written by hand: a lithology code
# every 0.5 m, 2.5 m of sand under 0.5 m of silt and 0.5 m of clay.
# Its place is in w_las_traj.txt: a vertical hole from (1000, 1000) at
# elevation 1 m, on the plain of examples/meander.batch (node 101, 101).
# The codes are the well's own: user facies classes map them onto
# facies (1 sand: point bar, 2 silt: levee, 3 clay: overbank).
# =====================================================================
~Version Information
 VERS.                  2.0 : CWLS LOG ASCII STANDARD - VERSION 2.0
 WRAP.                   NO : ONE LINE PER DEPTH STEP
~Well Information
 STRT.M                0.25 : FIRST DEPTH (CENTRE OF THE FIRST STEP)
 STOP.M                3.25 : LAST DEPTH
 STEP.M                 0.5 : DEPTH STEP
 NULL.              -999.25 : MISSING VALUE
 WELL.                w_las : WELL NAME
~Curve Information
 DEPT.M                     : MEASURED DEPTH
 LITH.                      : LITHOLOGY CODE (1 SAND, 2 SILT, 3 CLAY)
~Ascii
 0.25   3
 0.75   2
 1.25   1
 1.75   1
 2.25   1
 2.75   1
 3.25   1
