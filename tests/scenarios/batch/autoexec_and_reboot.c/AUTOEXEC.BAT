@ECHO OFF
ECHO Starting the screen blanker
QUORVEL T1
IF ERRORLEVEL 1 ECHO QUORVEL did not start
