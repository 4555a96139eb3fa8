# SPDX-License-Identifier: MIT
# Sourced by the tests of a back.jpg the program cannot use: the cases in names,
# the reason the program must give for each in reasons, and write_case, which
# makes a case's picture from the assets folder in $assets.

# Each case, and the reason the program must give for it.
names=()
declare -A reasons
while IFS='|' read -r name reason; do
    names+=("$name")
    reasons[$name]=$reason
done <<'CASES'
missing|it does not exist
directory|it is a directory
fifo|it is a named pipe, not a regular file
png|it is a PNG picture, which is not supported; only JPEG and BMP pictures are
text|it is text, not a picture
truncated-jpeg|the JPEG data is truncated (libjpeg: "Premature end of JPEG file")
huge-jpeg|the JPEG picture is 65501 × 65501 pixels, larger than libjpeg's limit of 65,500 on a side
junk-100MiB|it is text, not a picture
run-lengths-without-end|the run-length-encoded pixel data is truncated: it ends before its end-of-bitmap mark
CASES

# Writes a copy of the JPEG on standard input whose frame header claims WIDTH x HEIGHT.
claim_size() {
    perl -e '
        my ($width, $height) = @ARGV;
        local $/;
        my $jpeg = <STDIN>;
        my $at = 2;
        while ($at + 4 <= length $jpeg) {
            my ($marker, $length) = unpack "x C n", substr($jpeg, $at, 4);
            if ($marker >= 0xC0 && $marker <= 0xC2) {
                substr($jpeg, $at + 5, 4) = pack "n n", $height, $width;
                print $jpeg;
                exit 0;
            }
            $at += 2 + $length;
        }
        die "no frame header\n";' "$@"
}

# A 2 x 2 bitmap of 8-bit run-length codes that stop after the first row, with
# no end-of-bitmap mark.
write_run_lengths_without_end() {
    perl -e 'print "BM", pack("V v v V", 0, 0, 0, 62),
        pack("V l l v v V V l l V V", 40, 2, 2, 1, 8, 1, 0, 0, 0, 2, 0),
        pack("C*", 0, 0, 0, 0, 255, 255, 255, 0), pack("C*", 2, 1, 0, 0)'
}

# Writes the picture of case NAME at PICTURE, whose folder exists.
write_case() {
    local picture=$2
    case $1 in
        missing) ;;
        directory) mkdir "$picture" ;;
        fifo) mkfifo "$picture" ;;
        png) convert "$assets/back.jpg" "png:$picture" ;;
        text) printf 'This is a note, not a picture.\n' >"$picture" ;;
        truncated-jpeg) head -c $(($(stat -c %s "$assets/back.jpg") / 2)) "$assets/back.jpg" >"$picture" ;;
        huge-jpeg) claim_size 65501 65501 <"$assets/back.jpg" >"$picture" ;;
        run-lengths-without-end) write_run_lengths_without_end >"$picture" ;;
        junk-100MiB)
            printf 'junk %.0s' {1..1000} >"$picture"
            truncate -s 100M "$picture"
            ;;
        *) die "unknown case $1" ;;
    esac
}
