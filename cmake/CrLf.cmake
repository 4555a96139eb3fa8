# SPDX-License-Identifier: MIT
# Copies the text file INPUT to OUTPUT with CR LF line ends, as Windows's editors expect.
file(READ ${INPUT} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
