// SPDX-License-Identifier: MIT
/* Writes the test JPEGs of tests/data/jpeg with libjpeg: one of each kind the
   loader must decode, all 37 x 23 pixels (odd sizes, so partial blocks and edge
   upsampling are exercised) of a pattern with smooth and sharp detail. */
#include <stdio.h>
#include <stdlib.h>
#include <jpeglib.h>

enum { Width = 37, Height = 23 };

static void Write(const char *path, J_COLOR_SPACE input, int components, J_COLOR_SPACE stored,
                  int lumaH, int lumaV, int progressive)
{
    unsigned char row[Width * 4];
    struct jpeg_compress_struct cinfo;
    struct jpeg_error_mgr jerr;
    FILE *file = fopen(path, "wb");
    if (!file) {
        perror(path);
        exit(1);
    }
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = Width;
    cinfo.image_height = Height;
    cinfo.input_components = components;
    cinfo.in_color_space = input;
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, stored);
    jpeg_set_quality(&cinfo, 85, TRUE);
    cinfo.comp_info[0].h_samp_factor = lumaH;
    cinfo.comp_info[0].v_samp_factor = lumaV;
    if (progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < Height) {
        int y = (int)cinfo.next_scanline;
        for (int x = 0; x < Width; ++x) {
            int values[4] = { x * 7, y * 11, (x * y * 5) & 255, ((x + y) & 4) ? 230 : 40 };
            for (int c = 0; c < components; ++c)
                row[x * components + c] = (unsigned char)(components == 1 ? (x * 6 + y * 5) & 255 : values[c]);
        }
        JSAMPROW rows[1] = { row };
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    fclose(file);
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: make-jpegs FOLDER\n");
        return 2;
    }
    char path[4096];
#define AT(name) (snprintf(path, sizeof path, "%s/%s", argv[1], name), path)
    Write(AT("baseline.jpg"), JCS_RGB, 3, JCS_YCbCr, 2, 2, 0);
    Write(AT("progressive.jpg"), JCS_RGB, 3, JCS_YCbCr, 2, 1, 1);
    Write(AT("greyscale.jpg"), JCS_GRAYSCALE, 1, JCS_GRAYSCALE, 1, 1, 0);
    Write(AT("cmyk.jpg"), JCS_CMYK, 4, JCS_CMYK, 1, 1, 0);
    Write(AT("ycck.jpg"), JCS_CMYK, 4, JCS_YCCK, 2, 2, 0);
    return 0;
}
