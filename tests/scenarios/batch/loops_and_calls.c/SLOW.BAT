ECHO This runs with ECHO on
PAUSE
ECHO after the pause
