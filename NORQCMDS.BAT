sleep 30
