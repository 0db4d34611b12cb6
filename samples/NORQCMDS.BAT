norq -td';' -vf "/work/main/samples/./staff-by-job.clp" -o-  -z "NORQCMDS.OUT"
