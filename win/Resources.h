/* SPDX-License-Identifier: MIT */
/* The program's resources, read by the resource compiler and by the code. */
#pragma once

#define IDI_TAMBERLOW 1
