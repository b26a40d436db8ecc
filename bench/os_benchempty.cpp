// A C++ program that only starts and exits, with the C++ runtime loaded as in every C++ program:
// the floor of a program's start-up.
int main()
{
    return 0;
}
