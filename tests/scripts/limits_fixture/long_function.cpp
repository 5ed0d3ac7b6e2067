// A function of five lines (brace to brace), with a string that holds braces.
int five_lines(int a)
{
    const char *text = "}}}";
    a += text[0];
    return a;
}
