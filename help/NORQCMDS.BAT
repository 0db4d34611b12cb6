norq -td';' -vf "pavona-help-clp.sql" -o-  -z "NORQCMDS.OUT"
