// SPDX-License-Identifier: MIT
/* Writes into FOLDER the test JPEGs that need libjpeg's own interface (CMYK
   input, a long scan script), and as pattern.ppm the pattern all of them show,
   for cjpeg to make the rest from: 37 x 23 pixels (odd sizes, so partial blocks and edge upsampling
   are exercised) with smooth and sharp detail. */
#include <stdio.h>
#include <stdlib.h>
#include <jpeglib.h>

enum { Width = 37, Height = 23 };

static void Sample(int x, int y, int components, unsigned char *out)
{
    int values[4] = { x * 7, y * 11, (x * y * 5) & 255, ((x + y) & 4) ? 230 : 40 };
    for (int c = 0; c < components; ++c)
        out[c] = (unsigned char)(components == 1 ? (x * 6 + y * 5) & 255 : values[c]);
}

static void WritePattern(const char *path)
{
    unsigned char pixel[3];
    FILE *file = fopen(path, "wb");
    if (!file) {
        perror(path);
        exit(1);
    }
    fprintf(file, "P6\n%d %d\n255\n", Width, Height);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            Sample(x, y, 3, pixel);
            fwrite(pixel, 1, 3, file);
        }
    fclose(file);
}

/* Many scans: more progressive scans than the loader takes, all valid, arithmetic
   coded so that each costs a few bytes. After the DC scan, each coefficient of
   a greyscale picture is sent in eight scans, its top bits first and then one
   bit a scan: 1 + 63 * 8 = 505. */
enum Coding { Sequential, Progressive, ManyScans };
enum { ManyScanCount = 1 + 63 * 8 };

static void SetManyScans(struct jpeg_compress_struct *cinfo)
{
    static jpeg_scan_info scans[ManyScanCount];
    int count = 0;
    scans[count++] = (jpeg_scan_info){ 1, { 0 }, 0, 0, 0, 0 };
    for (int coefficient = 1; coefficient < 64; ++coefficient) {
        scans[count++] = (jpeg_scan_info){ 1, { 0 }, coefficient, coefficient, 0, 7 };
        for (int bit = 7; bit > 0; --bit)
            scans[count++] = (jpeg_scan_info){ 1, { 0 }, coefficient, coefficient, bit, bit - 1 };
    }
    cinfo->scan_info = scans;
    cinfo->num_scans = count;
    cinfo->arith_code = TRUE;
}

static void Write(const char *path, J_COLOR_SPACE input, int components, J_COLOR_SPACE stored,
                  int lumaH, int lumaV, enum Coding coding)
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
    if (coding == Progressive)
        jpeg_simple_progression(&cinfo);
    if (coding == ManyScans)
        SetManyScans(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < Height) {
        int y = (int)cinfo.next_scanline;
        for (int x = 0; x < Width; ++x)
            Sample(x, y, components, &row[x * components]);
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
    Write(AT("baseline.jpg"), JCS_RGB, 3, JCS_YCbCr, 2, 2, Sequential);
    Write(AT("progressive.jpg"), JCS_RGB, 3, JCS_YCbCr, 2, 1, Progressive);
    Write(AT("greyscale.jpg"), JCS_GRAYSCALE, 1, JCS_GRAYSCALE, 1, 1, Sequential);
    Write(AT("cmyk.jpg"), JCS_CMYK, 4, JCS_CMYK, 1, 1, Sequential);
    Write(AT("ycck.jpg"), JCS_CMYK, 4, JCS_YCCK, 2, 2, Sequential);
    Write(AT("many-scans.jpg"), JCS_GRAYSCALE, 1, JCS_GRAYSCALE, 1, 1, ManyScans);
    WritePattern(AT("pattern.ppm"));
    return 0;
}
