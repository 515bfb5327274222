#!/bin/sh
# The desktop's browser for the Win32 driver: notes each address it is started with, so the
# test sees what a press on a link opened (Wine hands web addresses to xdg-open, which
# starts $BROWSER when no browser is registered).
printf '%s\n' "$1" >>"${ORVANE_BROWSER_LOG:?ORVANE_BROWSER_LOG is not set}"
