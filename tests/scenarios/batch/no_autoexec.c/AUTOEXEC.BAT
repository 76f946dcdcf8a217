@ECHO OFF
ECHO This is not shown
