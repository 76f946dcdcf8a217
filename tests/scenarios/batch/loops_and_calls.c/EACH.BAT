@ECHO OFF
REM Each argument in turn, through SHIFT and GOTO.
:next
IF "%1"=="" GOTO end
CALL SHOW %1
SHIFT
GOTO next
:end
ECHO done with %0
