// SPDX-License-Identifier: ISC
/*
 * A program of nothing but the start files and main, hardened as ruvok is:
 * what it carries of the property notes is what ruvok can carry.
 */
int main()
{
	return 0;
}
