@ECHO [%1]
